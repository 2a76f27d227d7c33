// The icon of Qavo's files and program: a page with a bar chart, as SVG and as
// a PNG drawn at one size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string makeIconSvg();
std::vector<uint8_t> makeIconPng(int32_t size);
