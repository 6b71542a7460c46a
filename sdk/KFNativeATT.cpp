#include "sdk/KFNativeATT.h"

// The module is wholly its template; this file gives it a home in the build.
