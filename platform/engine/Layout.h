// A parsed layout file: the JSON tree of objects that Resources builds into the scene.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Layout {
 public:
  Layout(std::string path, nlohmann::json root) : path_(std::move(path)), root_(std::move(root)) {}
  const std::string& path() const { return path_; }
  const nlohmann::json& root() const { return root_; }

 private:
  std::string path_;
  nlohmann::json root_;
};

}  // namespace platform
