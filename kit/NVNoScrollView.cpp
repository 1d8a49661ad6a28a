// Compiled into the kit so that interface files find the class by name.
#include <kit/NVNoScrollView.h>
