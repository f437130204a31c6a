# Brisko: `make run` sets up, builds and starts; `make test` sets up, builds and runs every test.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DBRISKO_WERROR=ON
endif

.PHONY: all setup build core web test unit-test e2e-test run service bench clean

all: build

setup:
	@bash scripts/setup.sh

core: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DBRISKO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR)

web: setup
	@if [ -f web/package.json ]; then cd web && npm run --silent build; fi

build: core web

unit-test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --timeout 300

e2e-test: build
	@if [ -f web/package.json ]; then cd web && npm run --silent test:e2e; fi

test: unit-test e2e-test

run: build
	@./$(BUILD_DIR)/brisko

# The Brisko service on this machine: SERVICE_PORT (8790) and SERVICE_DATA
# (build/service-data); point the program at it with BRISKO_API_BASE.
SERVICE_PORT ?= 8790
SERVICE_DATA ?= $(BUILD_DIR)/service-data
service: core
	@./$(BUILD_DIR)/brisko-service --port $(SERVICE_PORT) --data-dir $(SERVICE_DATA)

bench: setup
	@cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKO_TESTS=OFF -DBRISKO_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR)-bench
	@bash scripts/bench.sh $(BUILD_DIR)-bench

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench
