// The shell freezes Object.prototype before any page script runs; code that writes to it must fail here too.
Object.freeze(Object.prototype);
