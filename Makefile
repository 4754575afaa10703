# make demo   installs what is missing, builds, and renders the demo phrase to out/demo.wav
# make test   installs what is missing, builds, and runs the whole test suite

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
GENERATOR_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Release
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: setup configure build demo test bench install-plugins clean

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

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target vorn-bench
	$(BUILD_DIR)/bench/vorn-bench --benchmark_counters_tabular=true

install-plugins: build
	mkdir -p $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf "$(HOME)/.vst3/VORN VUZO.vst3" "$(HOME)/.lv2/VORN VUZO.lv2"
	cp -r "$(BUILD_DIR)/VornVuzo_artefacts/Release/VST3/VORN VUZO.vst3" $(HOME)/.vst3/
	cp -r "$(BUILD_DIR)/VornVuzo_artefacts/Release/LV2/VORN VUZO.lv2" $(HOME)/.lv2/

clean:
	rm -rf $(BUILD_DIR) out
