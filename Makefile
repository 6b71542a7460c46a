# The two commands of the README: `make run` plays the game, `make test` runs every test.
SHELL := /bin/bash
BUILD ?= build
BUILD_ASAN ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: run test build build-asan setup bench service loadtest crash-test soak fuzz clean format format-check

setup:
	@./scripts/setup.sh

build: setup
	@mkdir -p $(BUILD) && cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORUS_WERROR=ON >$(BUILD)/configure.log 2>&1 || { cat $(BUILD)/configure.log; exit 1; }
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: setup
	@mkdir -p $(BUILD_ASAN) && cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORUS_WERROR=ON -DTORUS_SANITIZE=ON -DTORUS_BENCH=OFF >$(BUILD_ASAN)/configure.log 2>&1 || { cat $(BUILD_ASAN)/configure.log; exit 1; }
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

# The game plays against the configuration and tracking service on this machine, started for
# the run (unless one already listens there) with a key of this checkout's own, kept in the
# build folder.
SERVICE_KEY_FILE = $(BUILD)/service.key

run: build
	@test -s $(SERVICE_KEY_FILE) || { LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c 16 >$(SERVICE_KEY_FILE); chmod 600 $(SERVICE_KEY_FILE); }
	@key=$$(cat $(SERVICE_KEY_FILE)); \
	KITEFLY_SERVICE_KEY=$$key $(BUILD)/bin/torusrun-service --config app/service/example_config.json \
	    --db $(BUILD)/torusrun-events.sqlite >$(BUILD)/service.log 2>&1 & service=$$!; \
	for i in $$(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break; sleep 0.1; done; \
	KITEFLY_SERVICE_URL=http://127.0.0.1:8787 KITEFLY_SERVICE_KEY=$$key $(BUILD)/bin/torusrun $(ARGS); \
	status=$$?; kill $$service 2>/dev/null; wait $$service 2>/dev/null; exit $$status

# Every C++ source of the tree, formatted by the house style in .clang-format.
SOURCES = $(shell find app bench content engine fuzz game sdk tests tools -name '*.cpp' -o -name '*.h')

format: setup
	@clang-format -i $(SOURCES)

format-check: setup
	@clang-format --dry-run --Werror $(SOURCES) || { echo "format-check: run 'make format'" >&2; exit 1; }

# Both builds' suites, then every fuzz target briefly (a fixed seed, so a red run is repeatable).
test: format-check build build-asan
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz FUZZ_RUNS=$(FUZZ_TEST_RUNS) FUZZ_SEED=1

service: build
	@$(BUILD)/bin/torusrun-service $(ARGS)

bench: build
	@$(BUILD)/bin/torus_bench

# The service under hostile clients and under load (loopback only, under a minute): see
# `build/bin/torusrun-loadtest --help`.
loadtest: build
	@$(BUILD)/bin/torusrun-loadtest $(ARGS)

# Headless autopilot games killed with SIGKILL, each save checked after (a few minutes): see
# `build/bin/torusrun-crash --help`.
crash-test: build
	@$(BUILD)/bin/torusrun-crash --jobs 3 $(ARGS)

# A thousand headless races over every course under the sanitizer build (4 at once; about
# an hour): see `build-asan/bin/torusrun-soak --help`.
soak: build-asan
	@$(BUILD_ASAN)/bin/torusrun-soak --jobs 4 $(ARGS)

# The libFuzzer targets (clang), each run for FUZZ_RUNS inputs from its seed corpus in
# fuzz/corpus/<target>; inputs it finds go to $(BUILD_FUZZ)/corpus, a failing one to
# $(BUILD_FUZZ)/crashes (an input over FUZZ_TIMEOUT seconds counts as a hang: a scenario input
# loads a whole scene, which takes most of a second on a busy machine). FUZZ_SEED 0 draws a seed.
BUILD_FUZZ ?= build-fuzz
FUZZ_RUNS ?= 20000
FUZZ_TEST_RUNS ?= 20000
FUZZ_SEED ?= 0
FUZZ_TIMEOUT ?= 10
FUZZ_TARGETS = fuzz_course_loader fuzz_scenario fuzz_remote_config fuzz_saved_lists \
	fuzz_settings_assets fuzz_request_head fuzz_tracking_batch

fuzz: setup
	@command -v clang++ >/dev/null || { echo "fuzz: needs clang (apt-get install clang)" >&2; exit 1; }
	@mkdir -p $(BUILD_FUZZ) && CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORUS_FUZZ=ON -DTORUS_BENCH=OFF >$(BUILD_FUZZ)/configure.log 2>&1 || { cat $(BUILD_FUZZ)/configure.log; exit 1; }
	@cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets
	@for t in $(FUZZ_TARGETS); do \
	    mkdir -p $(BUILD_FUZZ)/corpus/$$t $(BUILD_FUZZ)/crashes; \
	    $(BUILD_FUZZ)/bin/$$t -runs=$(FUZZ_RUNS) -seed=$(FUZZ_SEED) -timeout=$(FUZZ_TIMEOUT) -print_final_stats=1 \
	        -artifact_prefix=$(BUILD_FUZZ)/crashes/$$t- $(BUILD_FUZZ)/corpus/$$t fuzz/corpus/$$t \
	        >$(BUILD_FUZZ)/$$t.log 2>&1 || { tail -n 60 $(BUILD_FUZZ)/$$t.log; echo "fuzz: $$t failed (log in $(BUILD_FUZZ)/$$t.log)" >&2; exit 1; }; \
	    echo "fuzz: $$t: $$(grep -a -m1 'stat::number_of_executed_units' $(BUILD_FUZZ)/$$t.log | sed 's/.*: *//') inputs, no fault"; \
	done

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
