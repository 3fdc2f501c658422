// Placeholder until this library has its first source.
namespace fotarium { int viewerPlaceholder = 0; }
