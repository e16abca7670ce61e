// What oneDNN chose for this processor: the instruction set, and each kernel's implementation.
#include <oneapi/dnnl/dnnl_debug.h>

#include "platform/nn/plan.hpp"

namespace tolvo::nn {

// Reports the level after any cap on the instruction set, not what the processor could do. A level
// without a name here comes back as "none".
std::string kernel_isa_name() {
  switch (dnnl::get_effective_cpu_isa()) {
    case dnnl::cpu_isa::sse41: return "sse41";
    case dnnl::cpu_isa::avx: return "avx";
    case dnnl::cpu_isa::avx2: return "avx2";
    case dnnl::cpu_isa::avx2_vnni: return "avx2_vnni";
    case dnnl::cpu_isa::avx512_mic: return "avx512_mic";
    case dnnl::cpu_isa::avx512_mic_4ops: return "avx512_mic_4ops";
    case dnnl::cpu_isa::avx512_core: return "avx512_core";
    case dnnl::cpu_isa::avx512_core_vnni: return "avx512_core_vnni";
    case dnnl::cpu_isa::avx512_core_bf16: return "avx512_core_bf16";
    case dnnl::cpu_isa::avx512_core_amx: return "avx512_core_amx";
    case dnnl::cpu_isa::all: break;
  }
  return "none";
}

namespace detail {

// Keeps the order of the steps; a step without a oneDNN primitive adds no entry.
std::vector<KernelChoice> Plan::kernels() const {
  std::vector<KernelChoice> out;
  for (const Step& step : steps_) {
    if (!step.primitive) continue;
    // Borrowed from the primitive, so it is not destroyed here.
    const const_dnnl_primitive_desc_t pd = step.primitive->get_primitive_desc();
    // Both results are preset, so a query that writes nothing yields an empty name and the
    // undefined kind.
    const char* implementation = nullptr;
    dnnl_primitive_kind_t kind = dnnl_undefined_primitive;
    dnnl_primitive_desc_query(pd, dnnl_query_impl_info_str, 0, &implementation);
    dnnl_primitive_desc_query(pd, dnnl_query_primitive_kind, 0, &kind);
    out.push_back({dnnl_prim_kind2str(kind), implementation ? implementation : ""});
  }
  return out;
}

}  // namespace detail
}  // namespace tolvo::nn
