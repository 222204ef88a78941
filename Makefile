# The whole set-up on a fresh Debian machine:
#   make run   install what is missing, build, start Korvane on the simulated bench
#   make test  install what is missing, build, run every test
BUILD ?= build

.PHONY: run test build deps bench clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)

run: build
	$(BUILD)/korvane --port sim

test: build
	cd $(BUILD) && ctest --output-on-failure

bench: build
	$(BUILD)/bench/korvane_bench
	$(BUILD)/bench/korvane_playback cpu tests/fixtures/tone-44100-stereo-128k.mp3
	$(BUILD)/bench/korvane_playback memory tests/fixtures/tone-48000-stereo-192k.mp3 100
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/korvane_responsiveness tests/fixtures/tone-44100-stereo-128k.mp3

clean:
	rm -rf $(BUILD)
