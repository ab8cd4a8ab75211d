// Meshes each subdomain on its own, so that every four-sided one can become a mapped grid.
#pragma once

#include "vorn/skerra/mesher.h"

namespace vorn::skerra {

/// Whether the settings ask for it and the job has nothing that it would have to share out.
bool may_mesh_by_subdomain(const mesher::operating_mode_type& mode, const mesher::data_type& data);

/// False, with the record as it was, if the domain or one of its subdomains could not be meshed this way. The
/// progress range of `mode` is then cut down to what the attempt has left of it.
bool mesh_subdomain_by_subdomain(mesher::operating_mode_type& mode, mesher::data_type& data);

}  // namespace vorn::skerra
