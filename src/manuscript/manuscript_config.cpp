#include "manuscript/manuscript_config.h"

#include "config/toml_file.h"
#include "manuscript/detail/manuscript_config_toml.h"

namespace tessary::manuscript {

std::expected<ManuscriptConfig, toml_records::TomlReadError> parse_manuscript_config(std::string_view text) {
  return toml_records::read_toml_record<ManuscriptConfig>(text);
}

std::expected<std::string, toml_records::TomlWriteError> render_manuscript_config(const ManuscriptConfig& config) {
  return toml_records::render_toml_record(config);
}

namespace {

constexpr const char* LOG_TARGET = "tessary::manuscript";

// Reading leaves an unusable file in place (the folder must stay a
// manuscript), so a save keeps it aside before writing. The folder is the
// writer's own, made with the usual permissions.
constexpr config::TomlFileKind<ManuscriptConfig> MANUSCRIPT_FILE{
    {.log_target = LOG_TARGET,
     .record_name = "manuscript configuration",
     .on_load = config::TomlFileRules::Unloadable::LeftInPlace,
     .check_before_save = true},
    &parse_manuscript_config,
    &render_manuscript_config,
};

}  // namespace

ManuscriptConfig read_manuscript_config(const std::filesystem::path& path) {
  return config::load_toml_file(path, MANUSCRIPT_FILE);
}

void save_manuscript_config(const ManuscriptConfig& config, const std::filesystem::path& path) {
  config::save_toml_file(path, MANUSCRIPT_FILE, config);
}

}  // namespace tessary::manuscript
