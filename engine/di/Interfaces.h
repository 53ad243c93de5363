#pragma once

namespace engine {

/// The interfaces a type answers to when bound with BindInterfacesTo / BindInterfacesAndSelfTo.
/// The type declares
///     using Interfaces = engine::Interfaces<IA, IB>;
/// and derives from each of them.
template <class... Bases>
struct Interfaces {};

} // namespace engine
