# The whole set-up on a fresh Debian machine:
#   make run   install what is missing, build, start Korvane on the simulated bench
#   make test  install what is missing, build, run every test
BUILD ?= build
SANITIZED_BUILD ?= build-sanitize

.PHONY: run test test-sanitized build deps bench clean

deps:
	@scripts/install-deps

# Line tables are debug information enough for a backtrace, and full debug
# information costs a quarter of the build's time.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

# The benchmarks are built by make bench only.
build: deps
	@$(CONFIGURE) -DKORVANE_BUILD_BENCHMARKS=OFF >/dev/null
	@cmake --build $(BUILD)

run: build
	$(BUILD)/korvane --port sim

test: build
	cd $(BUILD) && ctest -j2 --output-on-failure
	@$(MAKE) --no-print-directory test-sanitized

# The whole suite again, built by clang (a second compiler, and the quicker
# one with sanitizers) with AddressSanitizer and UndefinedBehaviorSanitizer
# (leaks included); any finding fails its test. The Windows cross-build, the
# include rules and the install check build nothing of ours to sanitize.
test-sanitized: deps
	@cmake -S . -B $(SANITIZED_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_BENCHMARKS=OFF >/dev/null
	@cmake --build $(SANITIZED_BUILD)
	cd $(SANITIZED_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt:print_suppressions=0 \
	  ctest -j2 --output-on-failure -E '^(port.builds_for_windows|layout.include_rules|program.install)$$'

bench: deps
	@$(CONFIGURE) -DKORVANE_BUILD_BENCHMARKS=ON >/dev/null
	@cmake --build $(BUILD)
	$(BUILD)/bench/korvane_bench
	$(BUILD)/bench/korvane_playback cpu tests/fixtures/tone-44100-stereo-128k.mp3
	$(BUILD)/bench/korvane_playback memory tests/fixtures/tone-48000-stereo-192k.mp3 100
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/korvane_responsiveness tests/fixtures/tone-44100-stereo-128k.mp3
	$(BUILD)/bench/korvane_cli_memory $(BUILD)/korvane-cli
	$(BUILD)/tests/korvane_adapter_times
	$(BUILD)/bench/korvane_capture_replay 30 300 sparse:1000

clean:
	rm -rf $(BUILD) $(SANITIZED_BUILD)
