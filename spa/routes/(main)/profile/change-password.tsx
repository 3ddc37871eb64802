import { ChangePasswordScreen } from '@/screens/auth/ChangePasswordScreen';

export default ChangePasswordScreen;
