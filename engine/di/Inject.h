#pragma once

namespace engine {

/// The constructor parameters a container fills, in order. A type made by a container declares
///     using Inject = engine::Inject<IA, IB>;
/// and has the constructor `T(std::shared_ptr<IA>, std::shared_ptr<IB>)`. `engine::Container`
/// may be listed to receive the creating container itself. A type without `Inject` is default
/// constructed.
template <class... Dependencies>
struct Inject {};

} // namespace engine
