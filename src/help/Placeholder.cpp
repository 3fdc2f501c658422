// Placeholder until this library has its first source.
namespace fotarium { int helpPlaceholder = 0; }
