#pragma once
// The fields of a row of the operations manifest, for comparing rows whole.
#include <tuple>

#include "manifest/manifest.hpp"

namespace veltrane::testing {

inline auto fieldsOf(const manifest::operationDefinition& op) {
    return std::tie(op.Group, op.Command, op.Method, op.Path, op.OperationID, op.Summary);
}

}  // namespace veltrane::testing
