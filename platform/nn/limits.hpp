// Ceilings applied to untrusted model files and to the tensors a run may create.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvo::nn::limits {

inline constexpr std::size_t max_model_bytes = std::size_t{512} << 20;
inline constexpr std::size_t max_nodes = 100'000;
inline constexpr std::size_t max_values = 400'000;
inline constexpr std::size_t max_rank = 8;
inline constexpr int64_t max_dim = int64_t{1} << 31;
// Per tensor, weights and activations alike: 256 Mi elements (1 GiB of floats).
inline constexpr int64_t max_elements = int64_t{1} << 28;
inline constexpr std::size_t max_attribute_values = 4096;
// Compiled plans kept per model. Each holds its working buffers (a few MB for detection), so an unbounded
// set grows with every new size. Detection sees one shape per capture region size, which is configured and
// rarely changes; recognition sees a width per name read, and one capture reads several names. Eight keeps the
// current region's plan and the widths of the last capture or two, so reading the same names again replans
// nothing; an evicted size costs one replan (about 20 ms for recognition), its weights stay converted.
inline constexpr std::size_t cached_plans = 8;
// oneDNN keeps each kernel it made in a cache of its own (1024 by default) after the plan that used it has gone
// from ours, so a capture's kernels outlived their plans by about 10 MB. The kernels of the plans we keep are
// held by those plans; the cache only spares making one again, which a replan does in a millisecond or two.
inline constexpr int spare_kernels = 64;

}  // namespace tolvo::nn::limits
