#pragma once

#include <memory>

namespace korv {

class TkxSessionManager;

// A client model made on first use and bound to the session.
template <class T>
T *SessionModel(std::unique_ptr<T> &model, TkxSessionManager *session)
{
    if (!model) {
        model = std::make_unique<T>();
        model->SetSessionManager(session);
    }
    return model.get();
}

} // namespace korv
