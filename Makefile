# make demo   installs what is missing, builds, and renders the demo phrase to out/demo.wav
# make test   installs what is missing, builds, and runs the whole test suite
# make fuzz   builds the libFuzzer targets with clang in build-fuzz and runs each FUZZ_SECONDS
# make screenshots  paints every editor page in both skins at 100 % (PAD also at 70 and 175 %),
#                   the overlay panels and the control kit into out/screenshots/

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
GENERATOR_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Release
export CCACHE_BASEDIR := $(CURDIR)

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SEED ?=
FUZZ_TARGETS = state-blob preset-file midi-map pattern

.PHONY: setup configure build demo test bench screenshots install-plugins fuzz-build fuzz clean

setup:
	@./tools/setup.sh

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake -S . -B $(BUILD_DIR) $(GENERATOR_FLAGS); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

demo: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vorn-render
	@mkdir -p out
	$(BUILD_DIR)/tools/vorn-render --phrase demo --out out/demo.wav

test: build
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=10 FUZZ_SEED=1

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vorn-bench
	$(BUILD_DIR)/bench/vorn-bench --benchmark_counters_tabular=true

SCREENSHOT_PAGES = pad synth mod fx orbit

screenshots: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vorn-render
	@mkdir -p out/screenshots
	@for skin in space vorn; do \
		for page in $(SCREENSHOT_PAGES); do \
			$(BUILD_DIR)/tools/vorn-render --screenshot out/screenshots/$$page-$$skin.png --page $$page --skin $$skin || exit 1; \
		done; \
		for scale in 0.7 1.75; do \
			$(BUILD_DIR)/tools/vorn-render --screenshot out/screenshots/pad-$$skin-$$scale.png --page pad --skin $$skin --scale $$scale || exit 1; \
		done; \
		for panel in random reset history credits; do \
			$(BUILD_DIR)/tools/vorn-render --screenshot out/screenshots/panel-$$panel-$$skin.png --panel $$panel --skin $$skin || exit 1; \
		done; \
		$(BUILD_DIR)/tools/vorn-render --screenshot out/screenshots/kit-$$skin.png --kit --skin $$skin || exit 1; \
	done

install-plugins: build
	mkdir -p $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf "$(HOME)/.vst3/VORN VUZO.vst3" "$(HOME)/.lv2/VORN VUZO.lv2"
	cp -r "$(BUILD_DIR)/VornVuzo_artefacts/Release/VST3/VORN VUZO.vst3" $(HOME)/.vst3/
	cp -r "$(BUILD_DIR)/VornVuzo_artefacts/Release/LV2/VORN VUZO.lv2" $(HOME)/.lv2/

# The fuzz build has its own folder: clang, sanitizers and libFuzzer, only the core and the targets.
fuzz-build: setup
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
		CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DVORN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# Each target runs over a fresh copy of its seed corpus, so new inputs never land in fuzz/corpus.
fuzz: fuzz-build
	FUZZ_SEED=$(FUZZ_SEED) ./fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) out
