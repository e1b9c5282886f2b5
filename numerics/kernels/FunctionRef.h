// A non-owning reference to something callable: a pointer to the object and one to a routine
// that calls it. Cheaper than std::function (no allocation, no type-erased copy) and able to
// carry a context, which a plain function pointer cannot. The referenced callable must outlive
// every call made through the reference.
#pragma once

#include <type_traits>
#include <utility>

namespace Kernels {

template <class Signature>
class TFunctionRef;

template <class R, class... Args>
class TFunctionRef<R(Args...)> {
public:
    // F is an object: a lambda, or a variable that holds a function pointer (never a function
    // itself, whose address is no object pointer).
    template <class F, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, TFunctionRef> &&
                                                !std::is_function_v<std::remove_reference_t<F>> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    TFunctionRef(F&& f)  // NOLINT(google-explicit-constructor): stands in for the callable
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void*, Args...);
};

}  // namespace Kernels
