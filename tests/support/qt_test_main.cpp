/*
 * Isolates the environment before the QApplication exists, then runs every registered test.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "test_environment.h"

int main(int argc, char** argv) {
    SetUpTestEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
