# SPDX-License-Identifier: GPL-3.0-or-later
# Build, run and test Varnolt. Every target installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# The benchmarks are built only for "make bench".
BENCH ?= OFF
# make lint LINT_ALL=1 checks every source, not only the changed ones.
LINT_ALL ?= 0

.PHONY: deps configure build run test sanitize tsan lint bench screenshots install deb install-deb clean

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLT_BENCH=$(BENCH) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program: starting it needs neither the tests nor the benchmarks.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target varnolt
	./scripts/run-app.sh $(BUILD)/app/varnolt

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DVARNOLT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# The core's tests under ThreadSanitizer: the walk, the pool, Git reading,
# deletion and the session's threads. The windows' tests are left out: Qt
# Widgets is not built with it. tests/tsan.supp says what is passed over.
TSAN_BUILD ?= build-tsan
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOLT_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target core_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
		ctest --output-on-failure -j $(JOBS) -L core

# Formatting, line length and names (scripts/lint.sh): clang-tidy reads the
# files changed against the upstream branch; LINT_ALL=1 reads them all.
lint: configure
	LINT_ALL=$(LINT_ALL) ./scripts/lint.sh $(BUILD)

# BENCH_VS=<build dir>: that build's pool rows beside this one's.
BENCH_VS ?=
bench:
	$(MAKE) build BENCH=ON
	./bench/run-all.sh $(BUILD) $(BENCH_VS)

# The README's pictures of the window (docs/screenshots), each on a screen
# of its own under Xvfb: a laptop's 1366 x 768, and a high-density one of
# twice that at a scale factor of 2.
SHOTS = docs/screenshots
screenshots: build
	mkdir -p $(SHOTS)
	set -e; shot() { out=$$1; screen=$$2; scale=$$3; shift 3; \
		QT_SCALE_FACTOR=$$scale xvfb-run -a -s "-screen 0 $${screen}x24" \
		$(BUILD)/tests/screenshots $(SHOTS)/$$out.png "$$@"; }; \
	shot flat 1366x768 1; shot grouped 1366x768 1 --grouped; \
	shot maximised 1366x768 1 --size max; shot maximised-grouped 1366x768 1 --size max --grouped; \
	shot dark 1366x768 1 --dark; shot dark-grouped 1366x768 1 --dark --grouped; \
	shot german 1366x768 1 --german; shot german-grouped 1366x768 1 --german --grouped; \
	shot scale2 2732x1536 2; shot scale2-grouped 2732x1536 2 --grouped

# Only what is installed: neither the tests nor the benchmarks are built.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target installables
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The binary Debian package of what make install installs, under /usr, put
# in this directory (CPack's DEB generator; dpkg-shlibdeps finds the
# libraries the program needs).
deb: configure
	cmake --build $(BUILD) -j $(JOBS) --target installables
	rm -f $(BUILD)/package/varnolt_*.deb
	cd $(BUILD) && cpack -G DEB
	cp $(BUILD)/package/varnolt_*.deb .

# The package made and installed with the libraries it needs: as root
# directly, as a user through sudo (a root shell often has no sudo).
install-deb: deb
	$(if $(filter 0,$(shell id -u)),,sudo) apt-get install -y "./$$(ls -t varnolt_*.deb | head -n 1)"

clean:
	rm -rf build build-asan build-tsan
