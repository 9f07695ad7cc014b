# desktrio: `make run` and `make test` do all the set-up. The rest are for developers.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
REL_BUILD  ?= build-release
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WEB_BUILD  ?= build-web
JOBS       ?= $(shell nproc)
ARGS       ?=
CMAKE_ARGS ?=

.PHONY: run test build web configure check-release check-sanitize fuzz bench format clean

run: build
	./$(BUILD)/app/desktrio $(ARGS)

test:
	scripts/setup.sh test
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build:
	scripts/setup.sh build
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# The page: a folder of static files (index.html, the script, the wasm) in $(WEB_BUILD)/page.
# Debian's emscripten finds its JavaScript modules in /usr/share/nodejs.
web:
	scripts/setup.sh web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page is in $(WEB_BUILD)/page: serve that folder, e.g. cd $(WEB_BUILD)/page && python3 -m http.server"

# What packagers build: the suite once more on a Release build (g++).
check-release:
	$(MAKE) test BUILD=$(REL_BUILD) CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)"

check-sanitize:
	scripts/setup.sh test
	CXX=clang++ cmake -S . -B $(SAN_BUILD) -DDESKTRIO_SANITIZE=ON -DDESKTRIO_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=Debug $(CMAKE_ARGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS, with coverage, from its seeds; what it finds goes to
# $(FUZZ_BUILD)/corpus, a crash to $(FUZZ_BUILD)/crash-* (add it to fuzz/corpus once mended).
fuzz:
	scripts/setup.sh test
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DDESKTRIO_SANITIZE=ON -DDESKTRIO_FUZZ=ON \
	  -DDESKTRIO_BENCH=OFF -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@for t in fuzz/corpus/*; do n=$$(basename $$t); mkdir -p $(FUZZ_BUILD)/corpus/$$n; \
	  echo "== $$n for $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=detect_leaks=1 $(FUZZ_BUILD)/fuzz/$$n -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus/$$n $$t || exit 1; done

# Timings of a Release build (what users run), in a build folder of its own.
bench:
	scripts/setup.sh build
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DDESKTRIO_BENCH=ON $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do if [ -x "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(REL_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
