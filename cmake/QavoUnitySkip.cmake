# Sources of the libraries that the sanitizer build compiles alone, outside
# the batches of their library (qavo_library_batches). A batch is one
# translation unit, so two files of one library that define a file-local name
# alike (a function, constant, record or namespace of an anonymous namespace,
# or a static function) clash in a batch or, worse, overload each other
# without a word. A file leaves this list once its file-local names are its
# own within its library.
set(QAVO_UNITY_SKIP
  # The entry file of libqavorexx.so, which compiles it too: in a batch of
  # the static library it would bring a second copy of its functions into
  # the shared library's link.
  rexxlib/qavorexx.cpp
  # File-local names alike those of another file of the library.
  tools/dump/chartroutine.cpp
)
