#pragma once
// Igor binary waves, version 5, 64-bit reals, one or two dimensions: the reader both the Open command
// (a 1-D wave becomes a region) and the 2-D wave's Igor reader (an image) use.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ordexa {

class TWave;
class TDouble2DWave;

// When `wave1D` and `wave2D` are both null the file's own shape decides which one is created into
// the matching pointer; a caller that passes an existing wave gets it filled when the file has its
// shape. False, with nothing created or changed, for any file that is not such a wave; a wave whose
// sizes overrun the file is an error.
bool loadIBW(const std::filesystem::path& fileName, std::unique_ptr<TWave>& wave1D,
             std::unique_ptr<TDouble2DWave>& wave2D, std::string& name);
// The same over bytes already read; `fileName` names the file in the messages.
bool loadIBWBytes(std::string_view bytes, const std::string& fileName, std::unique_ptr<TWave>& wave1D,
                  std::unique_ptr<TDouble2DWave>& wave2D, std::string& name);

} // namespace ordexa
