// Independent pieces of one output (the frames of a recording) worked on by
// all the machine's cores at once.
#pragma once

#include <cstddef>
#include <functional>

namespace relief::tool {

// Runs `work(i)` for every i below `count`, on as many threads as there are
// cores, and returns when all are done. The first exception thrown stops the
// pieces not yet started and is thrown again here.
void work_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace relief::tool
