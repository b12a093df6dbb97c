# Relief: everything a fresh Debian machine needs, in two commands.
#   make run        installs what the programs need, builds relief and relief-tool, plays the sample logo
#                   (in the terminal where there is no display; recorded where there is neither)
#   make test       installs what the tests need (the page's browsers too), builds everything, runs all tests
#   make            installs what the programs need and builds relief and relief-tool
#   make quick-test the tests that take no window, no ffmpeg and no long run (a few seconds)
#   make bench      builds the benchmarks (build/bench/)
#   make install PREFIX=~/.local   installs the programs, the samples, the page and the man pages, stripped
#   make uninstall  removes what the last make install wrote under its prefix
#   make deb        builds build-deb/relief_VERSION_ARCH.deb

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SAMPLE_DIR := assets
PREFIX ?= $(HOME)/.local
# More options for the configuration, e.g. CMAKE_FLAGS=-DRELIEF_WERROR=ON.
CMAKE_FLAGS ?=
# cmake's own makes need not say which folder they enter.
MAKEFLAGS += --no-print-directory

.DEFAULT_GOAL := build

# Debian packages that relief and relief-tool need to build and run.
PACKAGES := cmake g++ make pkg-config zlib1g-dev libsdl2-dev libpng-dev libgif-dev libimagequant-dev \
            libcli11-dev libjpeg-dev libpixman-1-dev libwebp-dev
# Pictures in: colour profiles and EXIF orientation.
PACKAGES += liblcms2-dev libexif-dev
# relief-tool play --terminal: the intro drawn in a terminal through libchafa.
PACKAGES += libchafa-dev
# What the tests and the benchmarks need besides: GoogleTest, Google Benchmark,
# ffmpeg for video, hyperfine for bench/, a virtual display with keys to send
# (Xvfb, xwininfo, xdotool).
TEST_PACKAGES := libgtest-dev libbenchmark-dev ffmpeg hyperfine xvfb x11-utils xdotool
# bench/record_timing.sh: the optimisers that recordings are measured against; the page's tests make WebP
# pictures with a colour profile by cwebp and webpmux.
TEST_PACKAGES += gifsicle webp
# The terminal player's tests drive it in tmux; bench/terminal_timing.sh shows sixels in xterm.
TEST_PACKAGES += tmux xterm
# bench/terminal_timing.sh sets the player beside mpv's terminal outputs and the chafa command, and kitty.
TEST_PACKAGES += mpv chafa kitty
# The shells whose completion the tests check against the live options (bash comes with the system).
TEST_PACKAGES += zsh fish
# The page and its tests: emscripten, the browsers, Node.js and npm. Node.js may
# come from elsewhere than Debian, with its own npm (Debian's would conflict).
WEB_PACKAGES := emscripten libstb-dev chromium firefox-esr $(if $(shell command -v node),,nodejs) \
                $(if $(shell command -v npm),,npm)
# The package: dpkg-shlibdeps (dpkg-dev) and lintian to check it.
DEB_PACKAGES := dpkg-dev file lintian

.PHONY: run test quick-test bench configure-all install uninstall build deps test-deps deb clean record-sample readme-check \
        web test-web fuzz

deps:
	@sh scripts/install-deps.sh $(PACKAGES)

test-deps:
	@sh scripts/install-deps.sh $(PACKAGES) $(TEST_PACKAGES) $(WEB_PACKAGES)

# Configured once, without the tests and benchmarks; `make test` and `make bench` add them.
# A unity build (each layer's sources compiled as a few) more than halves a
# whole build's CPU; CMAKE_FLAGS=-DCMAKE_UNITY_BUILD=OFF, at the first make,
# suits a loop of small edits better.
UNITY_FLAGS := -DCMAKE_UNITY_BUILD=ON
$(BUILD_DIR)/CMakeCache.txt:
	@echo "Configuring in $(BUILD_DIR)/ (the log: $(BUILD_DIR)/configure.log)"
	@mkdir -p $(BUILD_DIR)
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DRELIEF_BENCHMARKS=OFF \
	  $(UNITY_FLAGS) $(CMAKE_FLAGS) >$(BUILD_DIR)/configure.log 2>&1 || { cat $(BUILD_DIR)/configure.log; rm -f $@; exit 1; }

build: deps $(BUILD_DIR)/CMakeCache.txt
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target relief relief-tool relief-tool-completion

# Turns the tests and benchmarks on in the one configuration (quietly: a few seconds).
configure-all: test-deps $(BUILD_DIR)/CMakeCache.txt
	@cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON -DRELIEF_BENCHMARKS=ON $(CMAKE_FLAGS) \
	  >$(BUILD_DIR)/configure.log 2>&1 || { cat $(BUILD_DIR)/configure.log; exit 1; }

test: configure-all
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@$(MAKE) test-web

quick-test: configure-all
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) -LE 'slow|ffmpeg|window'

bench: configure-all
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@echo "The benchmarks are in $(abspath $(BUILD_DIR))/bench/ (and the scripts in bench/)"

# Without a display the sample plays in the terminal, when standard output is
# one (over ssh); with neither (CI) it is recorded instead.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then cd $(SAMPLE_DIR) && ../$(BUILD_DIR)/relief; \
	elif [ -t 1 ]; then echo "No display to play on: playing the sample in this terminal (q ends it)."; \
	  $(BUILD_DIR)/relief-tool play --dir $(SAMPLE_DIR) --terminal=auto; \
	else echo "No display to play on and no terminal: recording the sample instead."; \
	  $(BUILD_DIR)/relief-tool record --dir $(SAMPLE_DIR) --scale 2 --out $(BUILD_DIR)/intro.gif --force && \
	  echo "The sample intro is recorded in $(abspath $(BUILD_DIR))/intro.gif"; fi

record-sample: build
	$(BUILD_DIR)/relief-tool record --dir $(SAMPLE_DIR) --scale 2 --out $(BUILD_DIR)/intro.gif --force
	@echo "The sample intro is recorded in $(abspath $(BUILD_DIR))/intro.gif"

# libFuzzer on the loaders, a whole headless run and the picture readers
# (clang, ASan, UBSan): FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz:
	@sh scripts/install-deps.sh clang libclang-rt-14-dev
	JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)

# Stripped, and listed in $(BUILD_DIR)/install_manifest.txt for make uninstall,
# beside the prefix it went to ($(BUILD_DIR)/install_prefix.txt): uninstall
# removes only what is under it. PREFIX reaches the shell only as the
# variable RELIEF_PREFIX, never in a command's text, so that any name works
# ("$$HOME/with space") and none is run. INSTALL_PAGE=no leaves out the page.
INSTALL_PAGE ?= yes
install uninstall: export RELIEF_PREFIX = $(PREFIX)
install: build
	@cmake --install $(BUILD_DIR) --prefix "$$RELIEF_PREFIX" --strip
	@if [ "$(INSTALL_PAGE)" = no ]; then echo "The page is not installed (INSTALL_PAGE=no)."; \
	elif command -v em++ >/dev/null; then $(MAKE) --no-print-directory web && \
	  cmake --install $(WEB_DIR)/.build --component page --prefix "$$RELIEF_PREFIX"; \
	else echo "The page is not installed: relief-tool web needs it built with emscripten (sudo apt-get install emscripten)."; fi
	@realpath -m -- "$$RELIEF_PREFIX" >$(BUILD_DIR)/install_prefix.txt
	@bin=$$(realpath -m -- "$$RELIEF_PREFIX/bin"); case ":$$PATH:" in *":$$bin:"*) ;; \
	  *) printf '%s is not on PATH: add it with  export PATH="%s:$$PATH"\n' "$$bin" "$$bin";; esac

uninstall:
	@sh scripts/uninstall.sh $(BUILD_DIR)/install_prefix.txt $(BUILD_DIR)/install_manifest.txt \
	  $(WEB_DIR)/.build/install_manifest_page.txt

# The Debian package: a build of its own for /usr, the page in it, the
# dependencies worked out from the binaries; lintian checks it.
DEB_DIR ?= build-deb
# Debian's hardening: stack protector, fortified functions, read-only relocations bound at start.
deb_flags = $(shell DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))
deb: deps
	@mkdir -p $(DEB_DIR)
	@sh scripts/install-deps.sh $(DEB_PACKAGES) emscripten libstb-dev $(if $(shell command -v node),,nodejs)
	@$(MAKE) web
	@cmake -S . -B $(DEB_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
	  -DRELIEF_BENCHMARKS=OFF -DRELIEF_DEBIAN_PACKAGE=ON $(UNITY_FLAGS) \
	  -DRELIEF_PAGE_FILES=$(abspath $(WEB_DIR)) \
	  -DCMAKE_CXX_FLAGS="$(call deb_flags,CPPFLAGS) $(call deb_flags,CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(call deb_flags,LDFLAGS)" -DCMAKE_MODULE_LINKER_FLAGS="$(call deb_flags,LDFLAGS)" \
	  $(CMAKE_FLAGS) >$(DEB_DIR)/configure.log 2>&1 || \
	  { cat $(DEB_DIR)/configure.log; exit 1; }
	@cmake --build $(DEB_DIR) -j $(JOBS) --target relief relief-tool
	@cd $(DEB_DIR) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@lintian --fail-on error $(DEB_DIR)/relief_*.deb
	@echo "The package: $$(ls $(abspath $(DEB_DIR))/relief_*.deb); install it with  sudo apt-get install ./$(DEB_DIR)/$$(cd $(DEB_DIR) && ls relief_*.deb)"

# Every README block in order in a scratch copy of the tree, make run and make install included (slow: a whole build).
readme-check: build
	tests/readme_commands.sh . $(BUILD_DIR) --with-build

# The intro in a page: build-web/ holds index.html, its scripts, the .wasm and
# the sample pair, ready for any static server.
WEB_DIR ?= build-web
# Optimised emscripten links run binaryen's and the loader's node scripts.
export NODE_PATH := /usr/share/nodejs

web:
	@emcmake cmake -S . -B $(WEB_DIR)/.build -DCMAKE_BUILD_TYPE=Release -DRELIEF_PAGE_DIR=$(abspath $(WEB_DIR)) \
	  >/dev/null
	@cmake --build $(WEB_DIR)/.build -j $(JOBS)

# The page's end-to-end tests in Debian's Chromium and Firefox (puppeteer-core
# from the lockfile), with the tool and the tests' colour profile maker.
test-web: configure-all
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target relief-tool relief-test-profile
	@$(MAKE) web
	@[ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] || \
	  (cd tests/web && npm ci --no-audit --no-fund)
	cd tests/web && RELIEF_TOOL=$(abspath $(BUILD_DIR))/relief-tool RELIEF_WEB_DIR=$(abspath $(WEB_DIR)) \
	  RELIEF_TEST_PROFILE=$(abspath $(BUILD_DIR))/tests/relief-test-profile \
	  CHROMIUM=$$(command -v chromium) FIREFOX=$$(command -v firefox-esr) node --test

clean:
	rm -rf $(BUILD_DIR) $(WEB_DIR) $(DEB_DIR)
