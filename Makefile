# The two set-up commands of the README: `make run` and `make test`; `make package` builds the
# Debian package.
BUILD ?= build
CMAKE_FLAGS ?=
PACKAGE_BUILD ?= build-package
# HARDENED=1 configures $(BUILD) as the package is built: Release, with Debian's hardening flags.
# After `make test HARDENED=1 BUILD=$(PACKAGE_BUILD)`, `make package` finds its folder built with
# the same flags and only packs.
HARDENED ?=

export DEB_BUILD_MAINT_OPTIONS = hardening=+all
HARDENED_FLAGS = -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
ifeq ($(HARDENED),1)
CONFIGURE_FLAGS = $(HARDENED_FLAGS) -DSOMNICUE_BUILD_TESTS=ON -DSOMNICUE_BUILD_BENCH=ON
endif

.PHONY: deps configure build run test package clean

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CONFIGURE_FLAGS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/Somnicue/somnicue

test: build
	cd $(BUILD) && ctest --output-on-failure --parallel 2

# A Release build in its own folder, with Debian's hardening flags, made into a .deb by CPack. The
# flags are passed on every run so that the folder always builds with the same ones; the tests and
# benchmarks are left out. In a folder that `make test HARDENED=1` has built, only the packing
# is left to do.
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja $(HARDENED_FLAGS) \
	    -DSOMNICUE_BUILD_TESTS=OFF -DSOMNICUE_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD)
	cd $(PACKAGE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD)
