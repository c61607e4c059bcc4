// The Linux platform layer grows here as the window, clipboard, GPU and panel
// interfaces are built. This unit keeps the library non-empty until then.
namespace tessary::platform {
int platform_layer_version() { return 0; }
}  // namespace tessary::platform
