# desktrio: `make run` and `make test` do all the set-up. The rest are for developers.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
REL_BUILD  ?= build-release
JOBS       ?= $(shell nproc)
ARGS       ?=
CMAKE_ARGS ?=

.PHONY: run test build configure check-release check-sanitize bench format clean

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

bench: build
	@for b in $(BUILD)/bench/bench_*; do if [ -x "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(REL_BUILD)
