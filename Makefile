# The two set-up commands of the README: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps configure build run test clean

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/Somnicue/somnicue

test: build
	cd $(BUILD) && ctest --output-on-failure --parallel 2

clean:
	rm -rf $(BUILD)
