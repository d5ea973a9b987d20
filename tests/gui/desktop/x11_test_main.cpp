// Entry point of the tests that need a real tray: a private X server with trayer, made only when
// tests run (not when they are listed), and a QApplication on it.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include <gtest/gtest.h>

#include "private_x_desktop.h"
#include "support/test_environment.h"

namespace {

class XDesktopEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Without the desktop every test would be skipped, and skipped tests pass: fail loudly.
        if (!desktop_.Start()) {
            desktop_.Stop();
            (void)std::fputs("cannot start Xvfb with trayer\n", stderr);
            std::exit(1);
        }
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override {
        app_.reset();
        desktop_.Stop();
    }

private:
    PrivateXDesktop desktop_;
    std::unique_ptr<QApplication> app_;
    int argc_ = 1;
    char name_[16] = "tray_tests";
    char* argv_[2] = {name_, nullptr};
};

}  // namespace

int main(int argc, char** argv) {
    SetUpTestEnvironment();
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new XDesktopEnvironment);
    return RUN_ALL_TESTS();
}
