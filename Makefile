# Relief: everything a fresh Debian machine needs, in two commands.
#   make run   installs what is missing, builds, plays the sample logo
#   make test  installs what is missing, builds, runs all tests

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SAMPLE_DIR := assets

# Debian packages the build, the tests and the tools need.
PACKAGES := cmake g++ make pkg-config libgtest-dev libbenchmark-dev zlib1g-dev \
            libsdl2-dev libpng-dev libgif-dev libimagequant-dev libcli11-dev \
            libjpeg-dev libpixman-1-dev

.PHONY: run test build deps clean

deps:
	@sh scripts/install-deps.sh $(PACKAGES)

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

run: build
	cd $(SAMPLE_DIR) && ../$(BUILD_DIR)/relief-tool trace

clean:
	rm -rf $(BUILD_DIR)
