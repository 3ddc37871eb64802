import { DebugLogsScreen } from '@/screens/DebugLogsScreen';

export default DebugLogsScreen;
