// Runs before any page script in every frame: page code cannot add to or change the base prototype.
Object.freeze(Object.prototype);
