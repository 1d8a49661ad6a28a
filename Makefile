# Dusk Warden: `make run` builds and starts the program, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
# The desktop tests spend most of their time waiting for an X server, a compositing manager or the
# program (a whole run keeps about one core busy): twice as many at once as there are cores.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
BUILD ?= build
BUILD_ASAN ?= build-asan
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build build-asan test test-normal test-asan run bench bench-desktop clean pictures screenshots install uninstall
PREFIX ?= $(HOME)/.local

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

$(BUILD_ASAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_ASAN) $(CMAKE_FLAGS) -DDW_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(BUILD_ASAN)/build.ninja
	cmake --build $(BUILD_ASAN) -j $(JOBS)

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

test-asan: build-asan
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(TEST_JOBS)

# The sanitizer build compiles while the normal build's tests run (they mostly wait), its output in
# $(BUILD_ASAN)/build.log, shown when it fails; then its tests run, whatever the first ones gave.
test: build $(BUILD_ASAN)/build.ninja
	@cmake --build $(BUILD_ASAN) -j $(JOBS) >$(BUILD_ASAN)/build.log 2>&1 & asan=$$!; \
	status=0; \
	$(MAKE) --no-print-directory test-normal || status=1; \
	if ! wait $$asan; then tail -n 60 $(BUILD_ASAN)/build.log; exit 1; fi; \
	echo "The sanitizer build: see $(BUILD_ASAN)/build.log"; \
	$(MAKE) --no-print-directory test-asan || status=1; \
	exit $$status

# The program and the helper that shows the picture under it on a virtual display; not the tests.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target dusk-warden dw-desktop-helper
	@scripts/run

# The program, its resources, its desktop entry and its icon under PREFIX (default ~/.local).
install: build
	@scripts/install "$(PREFIX)" "$(BUILD)"

# Removes exactly what install put under PREFIX.
uninstall:
	@scripts/uninstall "$(PREFIX)"

bench: deps
	cmake -S . -B $(BUILD)-bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DDW_BUILD_BENCH=ON -DDW_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bench/dw-bench

# Renders every drawn view through the painter context into $(BUILD)/pictures and prints the paths.
pictures: build
	$(BUILD)/tests/pictures/dw-pictures $(BUILD)/pictures

# Runs the stories (the real program on private desktops, driven from outside) and prints where
# their screenshots are.
screenshots: build
	rm -rf $(BUILD)/screenshots
	cd $(BUILD) && ctest -L stories --output-on-failure -j $(JOBS)
	@ls -1 $(BUILD)/screenshots/*.png 2>/dev/null || echo "No screenshots were taken"

# The program on private X displays, side by side with gammastep: start, memory, wake-ups.
bench-desktop: build
	bench/desktop/run $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD)-bench
