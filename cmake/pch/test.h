// Test programs: the core headers and Google Test.
#include "core.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
