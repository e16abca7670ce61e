// Element-wise functions: the plain formula and its oneDNN equivalent (one or more eltwise steps).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <oneapi/dnnl/dnnl.hpp>

#include "platform/base/result.hpp"
#include "platform/nn/graph.hpp"

namespace tolvo::nn::detail {

float apply_eltwise(const EltwiseOp& op, float x);
void apply_eltwise_all(const std::vector<EltwiseOp>& ops, float* data, int64_t count);

struct DnnlEltwise {
  dnnl::algorithm algorithm;
  float alpha;
  float beta;
};
std::vector<DnnlEltwise> dnnl_eltwise(const EltwiseOp& op);
dnnl::post_ops dnnl_post_ops(const std::vector<EltwiseOp>& ops);

// The element-wise function an ONNX node computes, if it is one (its parameters read from the
// attributes and, for Clip, from constant inputs).
Result<std::optional<EltwiseOp>, std::string> eltwise_of(const Node& node, const Graph& graph);

}  // namespace tolvo::nn::detail
