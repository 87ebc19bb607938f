# The two commands of the README, and a few more. Everything installs what is missing first.
SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= $(ASAN_BUILD)-core
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
JOBS ?= $(shell nproc)
# The tests mostly wait (instruments simulated in real time, child processes, timeouts): in a whole run
# about a tenth of their time is processor time, so several run per core.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 4 )))
CMAKE_FLAGS ?=
# The main build carries line tables only (-g1): enough for a backtrace and for a debugger's stepping by
# line, and a quarter to a third less compile time than full debug information (-g), whose variables and
# types an optimised build shows poorly anyway. DEBUG_INFO=-g brings them back.
DEBUG_INFO ?= -g1
# The sanitizer builds are optimised a little (their tests run several times faster than at -O0) and
# carry line tables only, which is what a sanitizer's report needs.
SANITIZE_CXXFLAGS ?= -O1 -g1
# The suites' own code (their assertions and fixtures, not the code they check, which is in the
# libraries) is not optimised in any build: it is most of the compile time and little of the run time.
# One suite's unit took 3.5 s of processor time at -O0 against 8.3 s at -O2 under gcc, and 4.8 s at -O0
# against 11.7 s at -O1 under clang with ASan.
TEST_OPTIMIZE ?= -O0
SANITIZE_COMMON = -DCMAKE_BUILD_TYPE=Debug -DORDEXA_BUILD_BENCH=OFF -DORDEXA_UNITY=$(UNITY) \
	-DORDEXA_TEST_OPTIMIZE=$(TEST_OPTIMIZE)
SANITIZE_FLAGS = $(SANITIZE_COMMON) -DCMAKE_CXX_FLAGS_DEBUG="$(SANITIZE_CXXFLAGS)"
# ThreadSanitizer's build is clang's and unoptimised, but for the fit's arithmetic (waves and fitting
# stay at -O1, src/CMakeLists.txt), which the thread suites' fits of many points spend their time in.
# A library unit took about a third less processor time to compile than under gcc at -O1 (the stage's
# whole build 291 s of it against 374), while its suites took a little longer (36.7 s against 29.3 s at the
# same load, but less processor time); gcc at -O0 was no cheaper, since it instruments every access
# that -O1 keeps in registers.
TSAN_CXXFLAGS ?= -O0 -g1
# The libraries and suites are compiled in unity groups (cmake/UnityBuild.cmake): a build from nothing
# takes far less processor time, but an edit recompiles its whole group. CI and the landing of a branch
# build this way, so that what passes there is what was built; UNITY=OFF compiles every source alone
# (one-file rebuilds while editing).
UNITY ?= ON

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

# Each step of a stage runs through scripts/timed, which notes its time in $(ORDEXA_STAGE_TIMES) when
# that is set (.ci/run prints them); the stage is the goal make was asked for.
STAGE := $(firstword $(MAKECMDGOALS) all)
timed = bash scripts/timed $(STAGE) $(1)

.PHONY: all deps configure build run test bench sanitize sanitize-core sanitize-thread fuzz install clean

all: build

deps:
	@$(call timed,deps) bash scripts/install-deps.sh

configure: deps
	@$(call timed,configure) cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDEXA_BUILD_UI=ON -DORDEXA_BUILD_BENCH=ON \
	    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $(DEBUG_INFO) -DNDEBUG" -DORDEXA_UNITY=$(UNITY) \
	    -DORDEXA_TEST_OPTIMIZE=$(TEST_OPTIMIZE) \
	    $(CMAKE_FLAGS) >/dev/null

build: configure
	@$(call timed,build) cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	    echo "No display here: ordexa needs one. The batch tool works headless: $(BUILD)/src/ordexa-cli --help"; \
	else \
	    $(BUILD)/src/ordexa; \
	fi

test: build
	@$(call timed,test) env QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@$(call timed,configure) cmake -S . -B $(ASAN_BUILD) -G Ninja $(SANITIZE_FLAGS) -DORDEXA_SANITIZE=ON >/dev/null
	@$(call timed,build) cmake --build $(ASAN_BUILD) -j $(JOBS)
	@$(call timed,test) env QT_QPA_PLATFORM=offscreen ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(TEST_JOBS)

# The core only (no Qt), as CI runs it after the main suite. Built by clang with the fuzzer's coverage
# counters, so that the fuzz targets (make fuzz) come from the same build.
CORE_SANITIZE_CONFIGURE = cmake -S . -B $(ASAN_BUILD)-core -G Ninja -DCMAKE_CXX_COMPILER=clang++ $(SANITIZE_FLAGS) \
	-DORDEXA_SANITIZE=ON -DORDEXA_FUZZ=ON -DORDEXA_BUILD_UI=OFF >/dev/null
sanitize-core: deps
	@$(call timed,configure) $(CORE_SANITIZE_CONFIGURE)
	@$(call timed,build) cmake --build $(ASAN_BUILD)-core -j $(JOBS)
	@$(call timed,test) ctest --test-dir $(ASAN_BUILD)-core --output-on-failure -j $(TEST_JOBS)

# The suites that start threads (containers, serial ports, instrument links, the acquisition worker,
# the batch tool, the fit of every point of a scan) under ThreadSanitizer, as CI runs them. Only those
# suites are built, and of the data suite only its fit-all file (tests/CMakeLists.txt); the large map's
# case is left to the plain build: instrumented it takes minutes.
TSAN_SUITES := test_support test_acquisition test_cli test_data
sanitize-thread: deps
	@$(call timed,configure) cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ $(SANITIZE_COMMON) \
	    -DCMAKE_CXX_FLAGS_DEBUG="$(TSAN_CXXFLAGS)" -DORDEXA_SANITIZE_THREAD=ON -DORDEXA_BUILD_UI=OFF >/dev/null
	@$(call timed,build) cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_SUITES)
	@$(call timed,test) env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" bash -c \
	    "ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(TEST_JOBS) -L '^(support|acquisition|cli)$$' && \
	     ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(TEST_JOBS) -L '^data$$' -E 'RecoversTheAmplitudeMap'"

# Every reader of outside bytes under libFuzzer (clang, ASan+UBSan), each target for FUZZ_SECONDS
# (FUZZ_TARGETS=name... picks some), JOBS at a time: executions, coverage and any fault found (README:
# Fuzzing). The build is sanitize-core's.
fuzz: deps
	@$(call timed,configure) $(subst $(ASAN_BUILD)-core,$(FUZZ_BUILD),$(CORE_SANITIZE_CONFIGURE))
	@$(call timed,build) cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@$(call timed,test) env FUZZ_JOBS=$(JOBS) bash tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The programs, the Python module, the desktop entry, the MIME types of .exp/.xps/.xpd and the icon; the desktop's
# caches are refreshed when their tools are there (not for a staged DESTDIR install).
PREFIX ?= /usr/local
install: build
	@install -D -m 755 $(BUILD)/src/ordexa $(DESTDIR)$(PREFIX)/bin/ordexa
	@install -D -m 755 $(BUILD)/src/ordexa-cli $(DESTDIR)$(PREFIX)/bin/ordexa-cli
	@install -D -m 644 $(BUILD)/lib/ordexa/plugins/waves_2D.so $(DESTDIR)$(PREFIX)/lib/ordexa/plugins/waves_2D.so
	@install -D -m 644 packaging/ordexa.desktop $(DESTDIR)$(PREFIX)/share/applications/ordexa.desktop
	@install -D -m 644 packaging/ordexa-mime.xml $(DESTDIR)$(PREFIX)/share/mime/packages/ordexa.xml
	@install -D -m 644 packaging/ordexa.svg $(DESTDIR)$(PREFIX)/share/icons/hicolor/scalable/apps/ordexa.svg
	@# The Python module, where the system's Python looks for modules under PREFIX (Debian: dist-packages).
	@for m in $(BUILD)/python/ordexa*.so; do \
	    [ -e "$$m" ] || continue; \
	    dir=$$(/usr/bin/python3 -c 'import sys; print("lib/python%d.%d/dist-packages" % sys.version_info[:2])'); \
	    install -D -m 644 "$$m" "$(DESTDIR)$(PREFIX)/$$dir/$$(basename "$$m")"; \
	done
	@if [ -z "$(DESTDIR)" ]; then \
	    if command -v update-mime-database >/dev/null; then update-mime-database $(PREFIX)/share/mime; fi; \
	    if command -v update-desktop-database >/dev/null; then update-desktop-database -q $(PREFIX)/share/applications; fi; \
	fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(ASAN_BUILD)-core $(TSAN_BUILD) $(FUZZ_BUILD) build-fuzz
