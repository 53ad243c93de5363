#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace Core {

/// Base of a component type of which one instance is in use: `class GameDataManager :
/// public SingletonComponent<GameDataManager>`. The first one created registers itself; a second
/// one removes itself (the component only) when it is created.
template <class T>
class SingletonComponent : public engine::Component {
public:
    /// The registered instance; if none is alive, the first active one found in the loaded scenes
    /// (then registered). Empty, with an error line, when there is none.
    static T* Instance()
    {
        if (!instance) {
            if (engine::SceneManager* scenes = engine::SceneManager::Current()) {
                instance = engine::Handle<T>(scenes->FindFirst<T>());
            }
            if (!instance) {
                engine::Log::Error(TypeNameOf() + "がアタッチされているGameObjectはありません");
            }
        }
        return instance.Get();
    }

    void OnCreate() override { CheckInstance(); }

    /// Registers this component if none is; otherwise destroys it unless it is the registered one.
    bool CheckInstance()
    {
        if (!instance) {
            instance = engine::Handle<T>(static_cast<T*>(this));
            return true;
        }
        if (Instance() == static_cast<T*>(this)) {
            return true;
        }
        engine::Destroy(*this);
        return false;
    }

protected:
    /// One per T for the process; reads empty once its component is destroyed.
    static inline engine::Handle<T> instance;

private:
    static std::string TypeNameOf()
    {
        // The class name as the dumps show it, without creating a component.
        std::string name = typeid(T).name();
        int status = 0;
        if (char* demangled = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
            name = demangled;
            std::free(demangled);
        }
        const std::size_t colon = name.rfind("::");
        return colon == std::string::npos ? name : name.substr(colon + 2);
    }
};

} // namespace Core
