// Overloaded{...}: one visitor made of a lambda for each alternative of a
// std::variant, for std::visit. A variant visited this way is handled for
// every alternative or not compiled: a new alternative is met wherever it
// must be.
#pragma once

namespace tk {

template <class... Lambdas>
struct Overloaded : Lambdas... {
  using Lambdas::operator()...;
};
template <class... Lambdas>
Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

}  // namespace tk
