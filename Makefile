# Relief: everything a fresh Debian machine needs, in two commands.
#   make run   installs what is missing, builds, plays the sample logo
#   make test  installs what is missing, builds, runs all tests
#   make       builds (after installing what is missing)
#   make quick-test   the tests that take no window, no ffmpeg and no long run (a few seconds)
#   make install PREFIX=~/.local   builds and installs relief, relief-tool, the sample and the man pages

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SAMPLE_DIR := assets
PREFIX ?= $(HOME)/.local
# More options for the configuration, e.g. CMAKE_FLAGS=-DRELIEF_WERROR=ON.
CMAKE_FLAGS ?=

.DEFAULT_GOAL := build

# Debian packages the build, the tests and the tools need.
PACKAGES := cmake g++ make pkg-config libgtest-dev libbenchmark-dev zlib1g-dev \
            libsdl2-dev libpng-dev libgif-dev libimagequant-dev libcli11-dev \
            libjpeg-dev libpixman-1-dev
# Video recording and its tests (skipped without it), and bench/record_timing.sh.
PACKAGES += ffmpeg hyperfine
# bench/window_timing.sh: a virtual display to time the window on.
PACKAGES += xvfb
# tests/fullscreen_test.sh: where a window really is on a bare X server, and keys to send it.
PACKAGES += x11-utils xdotool

.PHONY: run test quick-test install build deps clean record-sample readme-check web test-web fuzz

deps:
	@sh scripts/install-deps.sh $(PACKAGES)

build: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-web

quick-test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE 'slow|ffmpeg|window'

# Without a display there is nothing to play on: record the sample instead.
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then echo "No display to play on: recording the sample instead."; \
	  $(MAKE) --no-print-directory record-sample; \
	else cd $(SAMPLE_DIR) && ../$(BUILD_DIR)/relief; fi

record-sample: build
	$(BUILD_DIR)/relief-tool record --dir $(SAMPLE_DIR) --scale 2 --out $(BUILD_DIR)/intro.gif
	@echo "The sample intro is recorded in $(abspath $(BUILD_DIR))/intro.gif"

# libFuzzer on the loaders, a whole headless run and the picture readers
# (clang, ASan, UBSan): FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz:
	@sh scripts/install-deps.sh clang libclang-rt-14-dev
	JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@case ":$$PATH:" in *":$(abspath $(PREFIX))/bin:"*) ;; \
	  *) echo "$(abspath $(PREFIX))/bin is not on PATH: add it with  export PATH=\"$(abspath $(PREFIX))/bin:\$$PATH\"";; esac

# Every README block in order in a scratch copy of the tree, make run and make install included (slow: a whole build).
readme-check: build
	tests/readme_commands.sh . $(BUILD_DIR) --with-build

# The intro in a page: build-web/ holds index.html, its scripts, the .wasm and
# the sample pair, ready for any static server.
WEB_DIR ?= build-web
# Optimised emscripten links run binaryen's and the loader's node scripts.
export NODE_PATH := /usr/share/nodejs

web:
	emcmake cmake -S . -B $(WEB_DIR)/.build -DCMAKE_BUILD_TYPE=Release -DRELIEF_PAGE_DIR=$(abspath $(WEB_DIR))
	cmake --build $(WEB_DIR)/.build -j $(JOBS)

# The page's end-to-end tests in Debian's Chromium (playwright-core from the
# lockfile), where emscripten, Chromium and npm are installed.
test-web: build
	@if command -v em++ >/dev/null && command -v chromium >/dev/null && command -v npm >/dev/null; then \
	  $(MAKE) --no-print-directory web && \
	  { [ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	    (cd tests/web && npm ci --no-audit --no-fund); } && \
	  cd tests/web && RELIEF_TOOL=$(abspath $(BUILD_DIR))/relief-tool RELIEF_WEB_DIR=$(abspath $(WEB_DIR)) \
	    CHROMIUM=$$(command -v chromium) node --test; \
	else echo "Skipping the page tests: they need em++ (emscripten), chromium and npm (sudo apt-get install emscripten chromium npm)."; fi

clean:
	rm -rf $(BUILD_DIR) $(WEB_DIR)
