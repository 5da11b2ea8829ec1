#include "host/eventloop.h"

#include <gtest/gtest.h>
