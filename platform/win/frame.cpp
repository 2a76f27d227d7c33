// placeholder
#include "platform/win/internal.h"
namespace win {
bool registerSystemClasses() { return true; }
}
