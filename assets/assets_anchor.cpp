// Gives the assets library an object of its own; the pictures come in as Qt resources.
namespace assets { int anchor = 0; }
