#include <gtest/gtest.h>
#include "export/3dsftk/Ftk3ds.h"
TEST(Ftk, Builds) {}
