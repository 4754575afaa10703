# make demo   installs what is missing, builds, and renders the demo phrase to out/demo.wav
# make test   installs what is missing, builds, and runs the whole test suite
# make fuzz   builds the libFuzzer targets with clang in build-fuzz and runs each FUZZ_SECONDS
# make screenshots  paints every editor page in both skins at 100 % (PAD also at 70 and 175 %),
#                   with sound playing, the overlay panels and the control kit into out/screenshots/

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

RENDER = $(BUILD_DIR)/tools/vorn-render
SHOTS = out/screenshots
SHOT = $(RENDER) --screenshot
# The texture is the synth's own: ORBIT plucking a kalimba for four seconds.
SHOT_TEXTURE = $(SHOTS)/kalimba-rain.wav
# PAD, SYNTH and the panels as a player meets them: a sound, a sample, a chord learned from
# four keys and one key of it held, a second of sound before the picture.
SHOT_PLAYING = --seed 1 --preset 'Glass Bloom' --texture $(SHOT_TEXTURE) --set tex_level=0.5 --learn 48,55,60,64 --hold 60
SHOT_MOD = --seed 1 --preset 'Soft EP' --hold 48,60
SHOT_FX = --seed 1 --preset 'Radio Tuning' --hold 48,60
# Eight beats of the built-in pattern on four beams, the last crossing just played.
SHOT_ORBIT = --seed 1 --preset 'Orbit Glass' --set orbit_run=1 --set orbit_beams=4 --seconds 4.05

screenshots: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vorn-render
	@mkdir -p $(SHOTS)
	$(RENDER) --seed 3 --preset 'Orbit Kalimba Rain' --phrase none --seconds 4 --set orbit_run=1 --out $(SHOT_TEXTURE) > /dev/null
	@for skin in space vorn; do \
		$(SHOT) $(SHOTS)/pad-$$skin.png --page pad --skin $$skin $(SHOT_PLAYING) || exit 1; \
		for scale in 0.7 1.75; do \
			$(SHOT) $(SHOTS)/pad-$$skin-$$scale.png --page pad --skin $$skin --scale $$scale $(SHOT_PLAYING) || exit 1; \
		done; \
		$(SHOT) $(SHOTS)/synth-$$skin.png --page synth --skin $$skin $(SHOT_PLAYING) || exit 1; \
		for layer in b texture; do \
			$(SHOT) $(SHOTS)/synth-$$layer-$$skin.png --page synth --layer $$layer --skin $$skin $(SHOT_PLAYING) || exit 1; \
		done; \
		$(SHOT) $(SHOTS)/mod-$$skin.png --page mod --skin $$skin $(SHOT_MOD) || exit 1; \
		$(SHOT) $(SHOTS)/fx-$$skin.png --page fx --skin $$skin $(SHOT_FX) || exit 1; \
		$(SHOT) $(SHOTS)/orbit-$$skin.png --page orbit --skin $$skin $(SHOT_ORBIT) || exit 1; \
		for panel in random reset history credits; do \
			$(SHOT) $(SHOTS)/panel-$$panel-$$skin.png --panel $$panel --skin $$skin $(SHOT_PLAYING) || exit 1; \
		done; \
		$(SHOT) $(SHOTS)/kit-$$skin.png --kit --skin $$skin || exit 1; \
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
