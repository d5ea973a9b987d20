#include "core/engine/lazy_audio_backend.h"

LazyAudioBackend::~LazyAudioBackend() {
    if (maker_.joinable()) {
        maker_.join();
    }
}

void LazyAudioBackend::Prepare() {
    if (real_ || maker_.joinable()) {
        return;
    }
    // real_ is written by the maker only, and read only after it is joined.
    maker_ = std::thread([this] {
        real_ = make_();
        made_ = true;
    });
}

AudioBackend& LazyAudioBackend::Real() {
    if (maker_.joinable()) {
        maker_.join();
    }
    if (!real_) {
        real_ = make_();
        made_ = true;
    }
    return *real_;
}
