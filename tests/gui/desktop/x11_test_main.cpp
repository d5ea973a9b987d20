// Entry point of the tests that need a real tray: a private X server with trayer, made only when
// tests run (not when they are listed), and a QApplication on it.
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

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
    // A teardown that hangs prints every thread's stack (with gdb, when it is installed) and
    // fails the run at once, rather than leaving ctest's time-out with nothing to show.
    void TearDown() override {
        std::promise<void> done;
        std::thread watchdog([finished = done.get_future()] {
            if (finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
                return;
            }
            (void)std::fputs("the X desktop's teardown hangs; the stacks:\n", stderr);
            prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
            const std::string gdb =
                "gdb -p " + std::to_string(getpid()) + " -batch -ex 'thread apply all bt 30' 1>&2";
            (void)std::system(gdb.c_str());
            std::_Exit(1);
        });
        app_.reset();
        desktop_.Stop();
        done.set_value();
        watchdog.join();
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
