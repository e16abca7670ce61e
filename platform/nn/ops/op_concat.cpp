// Concat of float activations (oneDNN or plain copies) and of known shape vectors.
#include "platform/nn/ops/common.hpp"
#include "platform/nn/ops/registry.hpp"

namespace tolvo::nn::detail {
namespace {

// Copies [outer, part, inner] blocks of each input into the output's [outer, total, inner].
template <class T>
void concat_blocks(const std::vector<const T*>& parts, const std::vector<int64_t>& lengths, int64_t outer, int64_t inner, T* out) {
  // The output's length along the axis is the sum of the parts, and each part adds lengths[p] *
  // inner contiguous elements per outer step. For parts [2,1,3] and [2,2,3], outer is 2, inner is
  // 3 and total is 3; at o = 1 the second part's elements 6 to 11 go to out + (1 * 3 + 1) * 3 =
  // 12.
  int64_t total = 0;
  for (int64_t l : lengths) total += l;
  for (int64_t o = 0; o < outer; ++o) {
    int64_t at = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      const int64_t n = lengths[p] * inner;
      std::copy(parts[p] + o * n, parts[p] + (o + 1) * n, out + (o * total + at) * inner);
      at += lengths[p];
    }
  }
}

// A copy of each part into its place in the output, as reorders: they run on all threads, where oneDNN's
// concat copies one image's parts on one. None when a part's place cannot be described in the output's layout
// (a channel offset inside a block).
std::optional<std::vector<std::pair<dnnl::reorder, dnnl::memory::desc>>> place_parts(
    PlanBuilder& b, const dnnl::memory::desc& whole, const std::vector<dnnl::memory::desc>& parts, int64_t axis,
    const std::vector<int64_t>& lengths) {
  std::vector<std::pair<dnnl::reorder, dnnl::memory::desc>> placed;
  // Offsets start at the origin and grow along the axis alone, which lays the parts side by side
  // in input order.
  dnnl::memory::dims offsets(whole.dims().size(), 0);
  // A failure for one part drops the whole list. Nothing has been added to the builder by then, so
  // the caller can still choose another route.
  try {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const dnnl::memory::desc place = whole.submemory_desc(parts[i].dims(), offsets);
      placed.emplace_back(dnnl::reorder(dnnl::reorder::primitive_desc(b.engine(), parts[i], b.engine(), place)), place);
      offsets[static_cast<std::size_t>(axis)] += lengths[i];
    }
  } catch (const dnnl::error&) {
    return std::nullopt;
  }
  return placed;
}

}  // namespace

// Validates the inputs and sums the axis first, then takes one of three routes: non-f32 values are
// joined right here, f32 values with a runtime input go to oneDNN in fast mode, and the rest
// become a naive step.
Result<void, std::string> plan_concat(PlanBuilder& b, const Node& node) {
  auto out = output_of(node);
  if (!out) return Err{out.error()};
  if (node.inputs.empty()) return Err{node.label() + ": no inputs"};
  std::vector<int> ids;
  for (std::size_t i = 0; i < node.inputs.size(); ++i) {
    auto id = b.input(node, i);
    if (!id) return Err{id.error()};
    ids.push_back(*id);
  }
  const Shape first = b.shape(ids[0]);
  const DType dtype = b.value(ids[0]).dtype;
  auto raw_axis = node.int_attr("axis", 1);
  if (!raw_axis) return Err{raw_axis.error()};
  auto axis = normalize_axis(*raw_axis, static_cast<int64_t>(first.size()));
  if (!axis) return Err{node.label() + ": " + axis.error()};
  Shape shape = first;
  // The axis entry restarts at 0 because the loop below adds up all inputs, the first included.
  // The other entries stay as the first input's and the rest must match them.
  shape[*axis] = 0;
  std::vector<int64_t> lengths;
  bool any_runtime = false;
  for (int id : ids) {
    const Shape& s = b.shape(id);
    if (b.value(id).dtype != dtype) return Err{node.label() + ": inputs have different element types"};
    if (s.size() != first.size()) return Err{node.label() + ": inputs have different ranks"};
    for (std::size_t d = 0; d < s.size(); ++d)
      if (static_cast<int64_t>(d) != *axis && s[d] != first[d])
        return Err{node.label() + ": input shapes " + shape_text(first) + " and " + shape_text(s) + " differ outside the axis"};
    lengths.push_back(s[*axis]);
    shape[*axis] += s[*axis];
    any_runtime = any_runtime || b.is_runtime(id);
  }
  // This has to precede the plain products and the resize below, so that a shape it rejects does
  // not reach them.
  if (auto count = checked_elements(shape); !count) return Err{node.label() + ": " + count.error()};
  // Splits the shape around the axis for concat_blocks. An output of [2,5,4,4] on axis 1 gives
  // outer 2 and inner 16.
  int64_t outer = 1, inner = 1;
  for (int64_t d = 0; d < static_cast<int64_t>(shape.size()); ++d) {
    if (d < *axis) outer *= shape[d];
    if (d > *axis) inner *= shape[d];
  }
  // Non-float inputs are joined while planning and the result is stored as a known value, so no
  // run-time step is added. That is why all of them must be known already.
  if (dtype != DType::f32) {
    HostTensor result;
    result.dtype = dtype;
    result.shape = shape;
    result.ints.resize(static_cast<std::size_t>(element_count(shape)));
    std::vector<const int64_t*> parts;
    for (int id : ids) {
      if (!b.known(id)) return Err{node.label() + ": integer inputs must be known before the run"};
      parts.push_back(b.known(id)->ints.data());
    }
    concat_blocks(parts, lengths, outer, inner, result.ints.data());
    b.set_known(*out, std::move(result));
    return Ok{};
  }
  // A zero-length part sends the node to the naive step, where its copy has n = 0 and moves
  // nothing.
  bool all_nonempty = true;
  for (int64_t l : lengths) all_nonempty = all_nonempty && l > 0;
  if (b.mode() == KernelMode::fast && any_runtime && all_nonempty && !shape.empty()) {
    std::vector<dnnl::memory::desc> descs;
    std::vector<int> srcs;
    for (int id : ids) {
      // Runtime inputs keep the layout they already have; the others go through b.plain so that
      // there is a descriptor to hand to oneDNN.
      const int src = b.is_runtime(id) ? id : b.plain(id);
      srcs.push_back(src);
      descs.push_back(b.value(src).desc);
    }
    // Created even when the reorders end up doing the work, because no destination is given here
    // and its dst_desc decides the output's layout for both routes.
    dnnl::concat::primitive_desc pd(static_cast<int>(*axis), descs, b.engine());
    b.define_runtime(*out, shape, pd.dst_desc());
    if (auto placed = place_parts(b, pd.dst_desc(), descs, *axis, lengths)) {
      // One reorder per part, all writing to the same output value. The descriptor passed last
      // narrows the destination to that part's slice.
      for (std::size_t i = 0; i < srcs.size(); ++i) {
        b.add_primitive((*placed)[i].first, {{DNNL_ARG_FROM, srcs[i]}, {DNNL_ARG_TO, *out}}, {srcs[i]}, {*out},
                        {{DNNL_ARG_TO, (*placed)[i].second}});
      }
      return Ok{};
    }
    std::vector<std::pair<int, int>> args;
    for (std::size_t i = 0; i < srcs.size(); ++i) args.push_back({DNNL_ARG_MULTIPLE_SRC + static_cast<int>(i), srcs[i]});
    args.push_back({DNNL_ARG_DST, *out});
    b.add_primitive(dnnl::concat(pd), std::move(args), srcs, {*out});
    return Ok{};
  }
  // The lambda holds copies of the lengths and products, since it runs after this function has
  // returned.
  b.add_naive(ids, {{*out, shape}}, [lengths, outer, inner](std::span<const float* const> in, std::span<float* const> o) {
    concat_blocks(std::vector<const float*>(in.begin(), in.end()), lengths, outer, inner, o[0]);
  });
  return Ok{};
}

}  // namespace tolvo::nn::detail
