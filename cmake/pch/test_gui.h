// Test programs with widgets.
#include "widgets.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
