// One row recorded to a vendor's outbox, as an analytics event does during play: it must stay
// far below a frame's budget.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/json.h"
#include "sdk/vendors/VendorOutbox.h"

namespace {

namespace fs = std::filesystem;

void BM_VendorOutboxRecord(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("torus-outbox-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    Vendors::VendorOutbox::SetFolder(folder);
    const eng::Json payload = {{"status", "Complete"}, {"level", "Level 12"}, {"score", 3}};
    Vendors::VendorOutbox::Record("analytics-a", "progression", payload);  // opens the file
    for (auto _ : state) Vendors::VendorOutbox::Record("analytics-a", "progression", payload);
    Vendors::VendorOutbox::Reset();
    fs::remove_all(folder);
}
BENCHMARK(BM_VendorOutboxRecord);

}  // namespace
