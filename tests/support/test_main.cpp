/*
 * Prepares the isolated test environment, then runs every test.
 */
#include <gtest/gtest.h>

#include "test_environment.h"

int main(int argc, char** argv) {
    SetUpTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
