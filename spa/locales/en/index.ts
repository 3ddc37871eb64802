/**
 * The English table: it holds every key, and its shape is the type of every other language's table
 * and of the keys that `t` accepts. One file per area; a new area is one more line here plus one
 * file per language.
 */
import auth from './auth';
import debug_logs from './debug_logs';
import errors from './errors';
import screens from './screens';
import shell from './shell';
import system from './system';

const en = { auth, debug_logs, errors, screens, shell, system };

export default en;
